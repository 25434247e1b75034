// The installation config kavo.ini as start-up reads it: its values, the required ones, and the
// code page it names.

#include "fuzz_support.h"

#include "platform/install_config.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString& root = kavo_fuzz::scratch();
    static const QString path = kavo::InstallConfig::file_path(root);
    static qint64 serial = 0;
    kavo_fuzz::put_file(path, kavo_fuzz::bytes(data, size));
    // The settings reader keeps what it read of a file and reads it again only when its size or
    // time changed: every input gets a time of its own.
    QFile file(path);
    KAVO_FUZZ_REQUIRE(file.open(QIODevice::ReadWrite) &&
                       file.setFileTime(QDateTime::fromMSecsSinceEpoch(++serial * 1000, Qt::UTC),
                                        QFileDevice::FileModificationTime));
    file.close();

    const kavo::Result<kavo::InstallConfig> config = kavo::InstallConfig::load(root);
    if (config) KAVO_FUZZ_REQUIRE(!config->db_key.isEmpty() && !config->default_password_hash.isEmpty());
    return 0;
}
