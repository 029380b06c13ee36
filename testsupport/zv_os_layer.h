#pragma once

// The OS layer for a whole test program whose tests all run on it: brought up
// once before the first test (of each repetition) and taken down after the
// last, as the application has it. Every test file of such a program that
// needs the layer includes this header; the inline variable registers the
// environment once for the program, however many files include it.
//
// A program whose fixtures bring the layer up and down themselves does not
// include it: the set-up here fails when the layer is up already.

#include "os_support.h"

#include <gtest/gtest.h>

namespace zvtest {

class OsLayerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(os_init(), OS_OK) << "the OS layer is up already"; }
    void TearDown() override { (void)os_exit(); }
};

inline ::testing::Environment* const kOsLayerEnvironment =
    ::testing::AddGlobalTestEnvironment(new OsLayerEnvironment);

}  // namespace zvtest
