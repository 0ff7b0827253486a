// kelda-log's tests take the log tests' helpers from here.
#pragma once

#include "tests/support/log_fixture.h"
