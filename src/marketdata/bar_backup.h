#pragma once
// The bar backup file ksave5<product>.dat: the rows of ts5 newest first, eight values a bar in
// the quoted one-value-per-line form (date and time quoted, the numbers bare).

#include "common/code_page.h"
#include "common/result.h"
#include "platform/database.h"

namespace kavo {

// Writes the whole file anew from table ts5 of the working data base.
Status write_bar_backup(db::Database& working, const QString& host_path, const CodePage& code_page);

}  // namespace kavo
