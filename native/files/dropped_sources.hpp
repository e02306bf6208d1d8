#pragma once
#include "app/states.hpp"
#include "files/dropped.hpp"

namespace brs::files {

// The snapshots and recent lists of the active data folder, read through the data store.
DroppedReferenceSources dropped_sources(const DataDir& dir);

}  // namespace brs::files
