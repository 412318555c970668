#pragma once

// The windows named in plans_screens.h, for the Qt layer's ScreenTable.
#include "plans/plan_generation_window.h"
#include "plans/plan_lists_window.h"
#include "plans/plan_report_window.h"
