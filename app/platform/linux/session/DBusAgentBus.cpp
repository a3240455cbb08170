#include "platform/linux/session/DBusAgentBus.h"

#include <QDBusMessage>
#include <QObject>

namespace bellwick {

// Receives every observed signal in one slot; a QDBusMessage parameter accepts any
// arguments, which the tool never sends and we ignore.
class DBusAgentReceiver final : public QObject {
    Q_OBJECT
  public:
    std::function<void(const std::string& name)> onSignal;

  public slots:
    void handle(const QDBusMessage& message) {
        if (onSignal) onSignal((message.interface() + '.' + message.member()).toStdString());
    }
};

namespace {

struct Split {
    QString interface;
    QString member;
};

std::optional<Split> split(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    return Split{QString::fromStdString(name.substr(0, dot)),
                 QString::fromStdString(name.substr(dot + 1))};
}

}  // namespace

DBusAgentBus::DBusAgentBus() : DBusAgentBus(QDBusConnection::sessionBus()) {}

DBusAgentBus::DBusAgentBus(QDBusConnection connection)
    : connection_(std::move(connection)), receiver_(std::make_unique<DBusAgentReceiver>()) {
    receiver_->onSignal = [this](const std::string& name) {
        auto it = handlers_.find(name);
        if (it == handlers_.end()) return;
        // A handler may remove every observation; run from a copy.
        auto handlers = it->second;
        for (auto& handler : handlers) handler();
    };
}

DBusAgentBus::~DBusAgentBus() { removeAllObservers(); }

bool DBusAgentBus::addObserver(const std::string& name, std::function<void()> handler) {
    auto parts = split(name);
    if (!parts || !connection_.isConnected()) return false;
    auto it = handlers_.find(name);
    if (it == handlers_.end()) {
        if (!connection_.connect(QString(), objectPath, parts->interface, parts->member,
                                 receiver_.get(), SLOT(handle(QDBusMessage))))
            return false;
        it = handlers_.emplace(name, std::vector<std::function<void()>>{}).first;
    }
    it->second.push_back(std::move(handler));
    return true;
}

void DBusAgentBus::removeAllObservers() {
    for (const auto& [name, handlers] : handlers_) {
        auto parts = split(name);
        connection_.disconnect(QString(), objectPath, parts->interface, parts->member,
                               receiver_.get(), SLOT(handle(QDBusMessage)));
    }
    handlers_.clear();
}

}  // namespace bellwick

#include "DBusAgentBus.moc"
