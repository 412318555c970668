#pragma once

// The windows named in masterdata_screens.h, for the Qt layer's ScreenTable.
#include "framework/widgets/base_windows_window.h"
#include "masterdata/categories_window.h"
#include "masterdata/fabric_reference_window.h"
#include "masterdata/materials_window.h"
#include "masterdata/matrix_titles_window.h"
#include "masterdata/parties_window.h"
#include "masterdata/processes_window.h"
