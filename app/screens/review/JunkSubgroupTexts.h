#pragma once

#include "JunkDisplayInfo.h"

#include <string>

// What every folder of one junk folder kind shows alike: the engine's id of
// the kind and its translated texts. The folders of one kind share one copy:
// a large scan lists a hundred thousand folders of some ten kinds, and a copy
// each made the review's rows three times the size, all of it new memory to
// touch on every reload.
struct JunkSubgroupTexts {
    std::string id;
    JunkDisplayInfo info;
};
