#pragma once

// Waiting for coroutines in tests.
#include "common/wait_task.h"
