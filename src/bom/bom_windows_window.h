#pragma once

// The windows named in bom_screens.h, for the Qt layer's ScreenTable.
#include "bom/bom_allocation_window.h"
#include "bom/bom_editor_window.h"
#include "framework/widgets/base_windows_window.h"
