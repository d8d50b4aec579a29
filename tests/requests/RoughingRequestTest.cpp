// The roughing's settings are read once from what is typed (lengths in the unit, kept in inches;
// a setting not typed keeps its value) and checked by one rule, without a job; the request adds
// the job's area and depth as Make NC reads them.

#include "requests/RoughingRequest.h"

#include <gtest/gtest.h>

TEST(RoughingRequest, ReadsTypedSettingsOverTheOnesItHas)
{
    RoughingSettings base;
    base.layerDepth = 0.0625; // not typed: kept exactly
    RoughingTexts texts;
    texts[RoughingBox::CutterDiameter] = "6.35";
    texts[RoughingBox::StepOver] = "0.5";
    texts[RoughingBox::Feed] = "";
    texts[RoughingBox::PlungeFeed] = "120";
    const RoughingSettingsBuild build = BuildRoughingSettings(base, texts, ProgramUnit::Millimetre);
    ASSERT_TRUE(build.settings) << build.refusal;
    EXPECT_DOUBLE_EQ(build.settings->cutterDiameter, 0.25);
    EXPECT_EQ(build.settings->layerDepth, 0.0625);
    EXPECT_EQ(build.settings->stepOver, 0.5);
    EXPECT_EQ(build.settings->feed, "");
    EXPECT_EQ(build.settings->plungeFeed, "120");
    EXPECT_EQ(SettingText(*build.settings, RoughingBox::LayerDepth), "0.0625");
    EXPECT_EQ(RoughingCutterRadius(*build.settings), build.settings->cutterDiameter / 2);
}

TEST(RoughingRequest, RefusesWhatCannotMakeARoughing)
{
    const struct {
        RoughingBox box;
        const char *text;
        bool notANumber;
        const char *refusal;
    } cases[] = {
        {RoughingBox::Stock, "a", true, ""},
        {RoughingBox::Feed, "fast", true, ""},
        {RoughingBox::Clearance, "", true, ""},
        {RoughingBox::LayerDepth, "0", false,
         "The roughing layer depth must be from 0.001 to 1000 in."},
        {RoughingBox::StepOver, "0", false,
         "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        RoughingTexts texts;
        texts[c.box] = c.text;
        const RoughingSettingsBuild build =
            BuildRoughingSettings(RoughingSettings(), texts, ProgramUnit::Inch);
        EXPECT_FALSE(build.settings);
        EXPECT_EQ(build.notANumber.has_value(), c.notANumber);
        if (c.notANumber) {
            EXPECT_EQ(*build.notANumber, c.box);
        }
        EXPECT_EQ(build.refusal, c.refusal);
    }
}

TEST(RoughingRequest, TakesTheJobAsMakeNcReadsIt)
{
    MakeNcInputs job;
    job.texts[JobBox::SizeX] = "50.8";
    job.texts[JobBox::Feed] = "500";
    job.conventions.unit = ProgramUnit::Millimetre;
    const RoughingBuild build = BuildRoughingRequest(job, RoughingSettings(), true);
    ASSERT_TRUE(build.request) << build.refusal;
    EXPECT_EQ(build.request->inputs.sizeX, 2.0f);
    EXPECT_EQ(build.request->inputs.feed, "500");
    EXPECT_TRUE(build.request->nCodes);

    // A size that does not convert makes no request and no message, as Make NC ends silently.
    job.texts[JobBox::SizeY] = "x";
    EXPECT_FALSE(BuildRoughingRequest(job, RoughingSettings(), false).request);
    EXPECT_EQ(BuildRoughingRequest(job, RoughingSettings(), false).refusal, "");

    job.texts[JobBox::SizeY] = "0";
    job.texts[JobBox::SizeX] = "0";
    EXPECT_EQ(BuildRoughingRequest(job, RoughingSettings(), false).refusal,
              "The area to rough must be at least 0.0254 mm wide and at most 25400 mm.");
}
