#include "platform/dde_link.h"

// Placeholder until the local-socket conversation lands: nothing publishes, nothing answers.
namespace kavo {

struct DdeLink::State {
    QString topic, item, text;
};
struct DdePublisher::State {};

QString dde_server_name(const QString& application) { return QStringLiteral("kavo-dde-") + application.toLower(); }

DdeLink::DdeLink(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {}
DdeLink::~DdeLink() = default;
void DdeLink::set_topic(const QString& topic) { state_->topic = topic; }
void DdeLink::set_item(const QString& item) { state_->item = item; }
QString DdeLink::topic() const { return state_->topic; }
QString DdeLink::item() const { return state_->item; }
Status DdeLink::open(int) { return fail(QStringLiteral("no DDE conversation")); }
void DdeLink::close() {}
bool DdeLink::is_open() const { return false; }
QString DdeLink::text() const { return state_->text; }

DdePublisher::DdePublisher(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {}
DdePublisher::~DdePublisher() = default;
Status DdePublisher::listen(const QString&) { return fail(QStringLiteral("no DDE publisher")); }
void DdePublisher::close() {}
void DdePublisher::publish(const QString&, const QString&, const QString&) {}
int DdePublisher::conversation_count() const { return 0; }

}  // namespace kavo
