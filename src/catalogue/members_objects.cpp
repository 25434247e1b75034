#include "catalogue/catalogue_members.h"

namespace kavo {

void add_object_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
