#include "strategy/runner/period_window_builder.h"
