// A fixture, not built: a request that uses the window and Qt, beside what it may use.
#include <QString>

#include "exact/ExactJob.h"
#include "roughing/MakeRoughing.h"
#include "ui/Unit1.h"
