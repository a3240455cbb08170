#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "qt/UiServices.h"
#include "settings/Setting.h"

namespace bellwick {

class SymbolButton;

// Makes a preview button a stop button while the preview it started plays: the symbol, the
// name ("Stop Preview") and the click follow the preview player, whoever ends the preview.
class PreviewToggle final : public QObject {
  public:
    // `play` starts the button's preview through SoundPreview, with the button as the starter.
    PreviewToggle(UiServices& services, SymbolButton& button, std::function<void()> play);

    // What the button previews, for its name ("Preview Thud"); empty names it "Preview".
    void setSubject(const QString& subject);
    bool playing() const;

  private:
    void refresh();

    UiServices& services_;
    SymbolButton& button_;
    std::function<void()> play_;
    QString subject_;
    Subscription observation_;
};

}  // namespace bellwick
