/*
 * Prepares what a relief simulation needs. One function gathers job values, choices and an
 * optional earlier roughing into a request; the other derives the job values from a finishing
 * request, refusing those a job would not take.
 */
#include "requests/SimulationRequest.h"

#include "requests/RoughingRequest.h"

ReliefRequest BuildSimulationRequest(const JobValues &job, const SimulationChoices &choices,
                                     const DepthLevels *picture, const SimulationRoughing *roughing)
{
    ReliefRequest request;
    request.job = job;
    // Only the pointer is handed on, so the caller's levels must outlive the request.
    request.picture = picture;
    request.cellsPerInch = choices.cellsPerInch;
    request.cutter = choices.cutter;
    request.exaggeration = choices.exaggeration;
    // A roughing without a program counts as none, and its radius and stock are then left at the
    // request's defaults.
    if (roughing && roughing->program) {
        request.roughing = roughing->program;
        request.roughingRadius = RoughingCutterRadius(roughing->settings);
        request.stock = roughing->settings.stock;
    }
    return request;
}

SimulationJobBuild BuildSimulationJob(const FinishingRequest &finishing)
{
    std::optional<JobValues> job = ParseJobValues(finishing.job);
    if (!job) {
        return {std::nullopt, "The sizes of the job are not numbers."};
    }
    // Parsing sees only the job's texts, so the offset choice is added before the check below
    // reads the values.
    job->offsetMode = finishing.offsetMode;
    // The program may come from any job, but its relief is simulated only for values a job
    // would take.
    std::string why = RefusalReason(*job, finishing.alongDivisor, finishing.acrossDivisor, true,
                                    true, finishing.job.conventions.unit);
    if (!why.empty()) {
        return {std::nullopt, std::move(why)};
    }
    return {job, std::string()};
}
