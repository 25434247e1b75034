#include "catalogue/catalogue_members.h"

namespace kavo {

void add_action_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
