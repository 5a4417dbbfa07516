#pragma once

#include <gtest/gtest.h>
#include <string>

namespace quillon {

// Runs `call` and returns what it wrote to standard output (the trace lines).
template <typename Call>
std::string Traced(Call call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

}  // namespace quillon
