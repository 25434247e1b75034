#include "strategy/runner/period_window_builder.h"

#include <gtest/gtest.h>
