/*
 * The only test has an empty body, so building against the header is all it checks.
 */
#include "toolpath/ReliefViews.h"

#include <gtest/gtest.h>

TEST(ReliefViews, Placeholder) {}
