#include "catalogue/catalogue_members.h"

namespace kavo {

void add_array_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
