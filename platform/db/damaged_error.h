#pragma once
#include "platform/db/error.h"

namespace db {

// A table file that is not a sound table (SQLite finds it malformed or not a database at all, it
// is empty, or its packed copy fails its check): said apart from other failures, since only a
// restored copy helps.
class DamagedError : public Error {
public:
    using Error::Error;
};

} // namespace db
