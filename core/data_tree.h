// Every kind of the data tree at once, for code that builds trees.
#pragma once

#include "core/data.h"
#include "core/data_array.h"
#include "core/data_bool.h"
#include "core/data_double.h"
#include "core/data_float.h"
#include "core/data_int.h"
#include "core/data_long.h"
#include "core/data_path.h"
#include "core/data_script_function.h"
#include "core/data_string.h"
#include "core/data_table.h"
