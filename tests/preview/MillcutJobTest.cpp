// Jobs drawing on the millcut bitmap: drawings pile up until Clear.
#include <memory>

#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "preview/MillcutBitmap.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

// Runs the default job over a shaded picture at the given tilt on bitmap.
void RunJob(MillcutBitmap &bitmap, float tilt)
{
    const VectorPicture picture(80, 50, [](int x, int y) { return Gray((x * 3 + y * 2) % 256); });
    auto s = std::make_unique<EngineState>();
    s->TiltDegrees = tilt;
    ScriptedHost host;
    host.picture = &picture;
    host.canvas = &bitmap;
    ASSERT_EQ(host.Run(*s).result, MakeNcResult::Finished);
}

} // namespace

TEST(MillcutJob, SuccessiveJobsDrawOverOneAnotherUntilClear)
{
    auto first = std::make_unique<MillcutBitmap>();
    auto second = std::make_unique<MillcutBitmap>();
    auto both = std::make_unique<MillcutBitmap>();
    RunJob(*first, 20);
    RunJob(*second, 70);
    RunJob(*both, 20);
    // A job sets the pen black and the brush white itself, whatever they were.
    both->SetPenColor(kWhite);
    both->SetBrushColor(kBlack);
    RunJob(*both, 70);

    int fromFirstOnly = 0;
    for (int y = 0; y < MillcutBitmap::kHeight; ++y) {
        for (int x = 0; x < MillcutBitmap::kWidth; ++x) {
            const bool a = first->Pixel(x, y) == kBlack;
            const bool b = second->Pixel(x, y) == kBlack;
            const bool ab = both->Pixel(x, y) == kBlack;
            // The second drawing lies on top; the rest of the first shows around it.
            if (b) {
                ASSERT_TRUE(ab) << x << "," << y;
            }
            if (ab) {
                ASSERT_TRUE(a || b) << x << "," << y;
            }
            fromFirstOnly += ab && !b;
        }
    }
    EXPECT_GT(fromFirstOnly, 10000);

    both->Clear();
    EXPECT_EQ(MillcutBmpBytes(*both), MillcutBmpBytes(MillcutBitmap()));
}
