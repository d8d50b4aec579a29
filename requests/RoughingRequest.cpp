/*
 * Builds roughing settings and requests from typed texts and runs them into a store. One table
 * from box to settings member serves both directions, parsing a text into the settings and showing
 * a setting as text, so the two cannot disagree on where a value lives. Settings are built first
 * and then passed into the request, which adds the job's sizes, feed and speed and checks only the
 * area and depth.
 */
#include "requests/RoughingRequest.h"

#include "engine/NumberText.h"
#include "words/Cutter.h"

namespace {

// Where each box's value lives in the settings.
struct BoxField {
    // Exactly one of the two member pointers is set; readers choose by the box's kind or by
    // testing value for null.
    double RoughingSettings::*value; // nullptr for a feed
    std::string RoughingSettings::*text;
};

BoxField FieldOf(RoughingBox box)
{
    switch (box) {
    case RoughingBox::CutterDiameter:
        return {&RoughingSettings::cutterDiameter, nullptr};
    case RoughingBox::LayerDepth:
        return {&RoughingSettings::layerDepth, nullptr};
    case RoughingBox::Stock:
        return {&RoughingSettings::stock, nullptr};
    case RoughingBox::StepOver:
        return {&RoughingSettings::stepOver, nullptr};
    case RoughingBox::Clearance:
        return {&RoughingSettings::clearance, nullptr};
    case RoughingBox::Feed:
        return {nullptr, &RoughingSettings::feed};
    case RoughingBox::PlungeFeed:
        // The plunge feed leaves the switch for the return below it, so the function returns a
        // value on every path.
        break;
    }
    return {nullptr, &RoughingSettings::plungeFeed};
}

} // namespace

// A new box that is not a length needs its own case here, or the default treats it as one and
// converts its unit. The kind must also agree with the pointer FieldOf sets, since
// BuildRoughingSettings dereferences one on the strength of the other.
RoughingBoxKind KindOf(RoughingBox box)
{
    switch (box) {
    case RoughingBox::StepOver:
        return RoughingBoxKind::Fraction;
    case RoughingBox::Feed:
    case RoughingBox::PlungeFeed:
        return RoughingBoxKind::Feed;
    default:
        return RoughingBoxKind::Length;
    }
}

RoughingSettingsBuild BuildRoughingSettings(const RoughingSettings &base,
                                            const RoughingTexts &texts, LengthUnit unit)
{
    // Work goes on a copy, so a failure at a later box leaves base untouched. Boxes are taken in
    // enum order, and the first bad one is the one reported.
    RoughingSettings settings = base;
    for (int b = 0; b < kRoughingBoxes; ++b) {
        const auto box = RoughingBox(b);
        const std::optional<std::string> &typed = texts[box];
        if (!typed) {
            continue;
        }
        const std::optional<long double> value = StrToFloat(*typed);
        const BoxField field = FieldOf(box);
        if (KindOf(box) == RoughingBoxKind::Feed) {
            // A feed is written as typed: a number, or nothing for the default feed.
            if (!typed->empty() && !value) {
                return {std::nullopt, box, std::string()};
            }
            settings.*field.text = *typed;
        } else if (!value) {
            return {std::nullopt, box, std::string()};
        } else {
            // With millimetres chosen, a layer depth typed as 2.54 is kept as 0.1 inches, while a
            // step-over of 0.4 stays 0.4 in either unit.
            settings.*field.value = KindOf(box) == RoughingBoxKind::Length
                                        ? InchesOf(double(*value), unit)
                                        : double(*value);
        }
    }
    // Checked once after the loop, so values kept from base are held to the limits too, not just
    // the typed ones.
    if (std::string why = RoughingSettingsRefusal(settings, unit); !why.empty()) {
        return {std::nullopt, std::nullopt, std::move(why)};
    }
    return {settings, std::nullopt, std::string()};
}

std::string SettingText(const RoughingSettings &settings, RoughingBox box)
{
    const BoxField field = FieldOf(box);
    return field.value ? FloatToStr(settings.*field.value) : settings.*field.text;
}

double RoughingCutterRadius(const RoughingSettings &settings)
{
    return CutterRadiusOf(settings.cutterDiameter);
}

RoughingBuild BuildRoughingRequest(const MakeNcInputs &job, const RoughingSettings &settings,
                                   bool nCodes)
{
    const std::array<std::optional<float>, 4> sizes = ParseJobSizes(job);
    // Only the first three sizes are needed here; the fourth is not looked at, so it cannot stop a
    // roughing.
    if (!sizes[0] || !sizes[1] || !sizes[2]) {
        return {};
    }
    RoughingRequest r;
    r.inputs.sizeX = *sizes[0];
    r.inputs.sizeY = *sizes[1];
    r.inputs.cutDepth = *sizes[2];
    r.inputs.feed = job.texts.at(JobBox::Feed);
    r.inputs.speed = job.texts.at(JobBox::Speed);
    r.inputs.settings = settings;
    r.conventions = job.conventions;
    r.nCodes = nCodes;
    // The settings were checked when they were built; the job's area and depth are checked here.
    if (std::string why = RoughingAreaRefusal(r.inputs, r.conventions.unit); !why.empty()) {
        return {std::nullopt, std::move(why)};
    }
    return {r, std::string()};
}

RoughingOutcome RunRoughing(EngineState &store, const RoughingRequest &request,
                            const PictureRaster &picture)
{
    // The numbering choice travels through the store, not as an argument, so it is set before the
    // program is written.
    store.UseNCodes = request.nCodes ? 1 : 0;
    return MakeRoughing(store, request.inputs, picture, request.conventions);
}
