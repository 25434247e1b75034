#include "catalogue/catalogue_members.h"

namespace kavo {

void add_range_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
