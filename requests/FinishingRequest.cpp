/*
 * Turns the texts of a finishing job into a checked request, then runs that request. Building
 * either gives a request with an empty refusal or no request with a message, so a caller tests the
 * optional before running. Running first copies the settings into the engine's state, then picks
 * the plain or the exact job by the request's kind.
 */
#include "requests/FinishingRequest.h"

#include <utility>

#include "engine/NumberText.h"

const FinishingNames kWindowNames = {"Exact", "End Mill Offset or Ball Mill Offset", "Tolerance"};
const FinishingNames kBatchNames = {"--exact", "--offset end or --offset ball", "--tolerance"};

FinishingBuild BuildFinishingRequest(const FinishingTexts &texts, const FinishingNames &names)
{
    FinishingRequest r;
    r.kind = texts.exact ? FinishingKind::Exact : FinishingKind::Plain;
    r.job = texts.job;
    r.offsetMode = texts.offsetMode;
    r.alongDivisor = texts.alongDivisor;
    r.acrossDivisor = texts.acrossDivisor;
    r.nCodes = texts.nCodes;
    r.repeatG01 = texts.repeatG01;
    r.tiltDegrees = texts.tiltDegrees;
    r.horizontal = texts.horizontal;
    r.vertical = texts.vertical;
    // A plain request leaves before the tolerance is read: a bad tolerance text cannot refuse it,
    // and two plain requests that differ only in that text compare equal.
    if (r.kind == FinishingKind::Plain) {
        return {r, std::string()};
    }
    if (texts.offsetMode == 0) {
        return {std::nullopt, std::string(names.exact) + " needs " + names.offsets +
                                  ": with no offset there is no cutter shape to compensate for."};
    }
    if (!texts.tolerance.empty()) {
        const std::optional<long double> typed = StrToFloat(texts.tolerance);
        if (!typed) {
            return {std::nullopt, std::string(names.tolerance) + ": \"" + texts.tolerance +
                                      "\" is not a number."};
        }
        // The default is already in inches and skips this conversion; a typed 0.254 in millimetres
        // becomes 0.01.
        r.tolerance = InchesOf(double(*typed), texts.job.conventions.unit);
    }
    // The message's first word is swapped for the caller's name, so the message must contain a
    // space: without one, find gives npos and substr throws.
    if (const std::string why = ToleranceRefusal(r.tolerance, texts.job.conventions.unit);
        !why.empty()) {
        // "Tolerance must lie ...", the tolerance named as the caller names it.
        return {std::nullopt, names.tolerance + why.substr(why.find(' '))};
    }
    return {r, std::string()};
}

MakeNcOutcome RunFinishing(EngineState &s, const FinishingRequest &request, DepthLevels depthMap,
                           JobHost &host)
{
    // Neither job takes these settings as arguments, so they must be in s before either starts.
    s.AlongDivisor = request.alongDivisor;
    s.AcrossDivisor = request.acrossDivisor;
    s.OffsetMode = request.offsetMode;
    s.UseNCodes = request.nCodes ? 1 : 0;
    s.RepeatG01 = request.repeatG01 ? 1 : 0;
    s.TiltDegrees = static_cast<float>(request.tiltDegrees);
    if (request.kind == FinishingKind::Plain) {
        return MakeNc(s, request.job, host);
    }
    ExactJobInputs exact;
    exact.texts = request.job;
    exact.tolerance = request.tolerance;
    exact.depthMap = std::move(depthMap);
    return MakeExactNc(s, exact, host);
}
