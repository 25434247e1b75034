#include "catalogue/catalogue_members.h"

namespace kavo {

void add_parameter_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
