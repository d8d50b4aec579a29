// A fixture, not built: a folder the layers do not know, which uses the window and Qt.
#pragma once

#include <QWidget>

#include "ui/Unit1.h"
