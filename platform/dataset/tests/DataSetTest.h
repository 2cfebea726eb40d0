#pragma once

// What the data set tests share: testsupport's cached table (the data module's
// components over one test database) and its reading of the database back on a
// connection of its own.

#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <QTest>
