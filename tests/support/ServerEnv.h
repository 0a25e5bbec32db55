#pragma once
// What the test harness tells a test about the servers it started (see tests/harness).
#include <cstdlib>
#include <string>

inline std::string ServerEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
