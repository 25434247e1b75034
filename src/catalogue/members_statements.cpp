#include "catalogue/catalogue_members.h"

namespace kavo {

void add_statement_members(std::vector<CatalogueMember>&) {}

}  // namespace kavo
