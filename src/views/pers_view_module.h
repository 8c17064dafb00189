#pragma once
// The perspective views the start-up prepares.
#include "plan/model/saved_views.h"
