// Every kind of the data tree at once, for code that builds trees.
#pragma once

#include "core/data/data.h"
#include "core/data/data_array.h"
#include "core/data/data_bool.h"
#include "core/data/data_double.h"
#include "core/data/data_float.h"
#include "core/data/data_int.h"
#include "core/data/data_long.h"
#include "core/data/data_path.h"
#include "core/data/data_script_function.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"
