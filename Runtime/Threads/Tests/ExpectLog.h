#pragma once
// Checks what a statement logs. The log channel writes to standard output, so
// the statement runs in a child process (a gtest death test) whose standard
// output is joined to the standard error that gtest matches. Keeps the
// parent's output clean of expected errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#define EXPECT_LOGS(statement, regex)                                                   \
    do                                                                                  \
    {                                                                                   \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                 \
        EXPECT_EXIT(                                                                    \
            {                                                                           \
                dup2(STDERR_FILENO, STDOUT_FILENO);                                     \
                statement;                                                              \
                std::fflush(stdout);                                                    \
                std::_Exit(0);                                                          \
            },                                                                          \
            ::testing::ExitedWithCode(0), regex);                                       \
    } while (0)
