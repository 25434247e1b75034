#include "catalogue/catalogue_members.h"

namespace kavo {

void add_state_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
