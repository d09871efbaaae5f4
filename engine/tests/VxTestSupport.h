// Shared helpers for the engine tests: a diagnostic handler that records
// what it receives instead of ending the process.
#pragma once

#include <string>
#include <vector>

#include "engine/core/VxDiag.h"

struct DiagRecorder {
    static inline std::vector<std::string> warnings;
    static inline std::vector<std::string> failures;

    static void Warning(const char* m) { warnings.emplace_back(m); }
    static void Failure(const char* m) { failures.emplace_back(m); }

    vx_diaghandler handler{"Test Recorder", &DiagRecorder::Warning, &DiagRecorder::Failure};
    vx_diaghandler* previous = nullptr;

    DiagRecorder()
    {
        warnings.clear();
        failures.clear();
        previous = VxDiagHandlerSet(&handler);
    }
    ~DiagRecorder() { VxDiagHandlerSet(previous); }
};
