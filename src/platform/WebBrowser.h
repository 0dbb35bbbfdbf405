#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace quillstow::platform {

// The web browser control of a browser pane: exactly what the pane asks of it. The
// program uses the QtWebEngine implementation (platform/web); tests script their own.
class WebBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WebBrowser() override = default;

    // The widget that shows the page; the pane places and sizes it.
    virtual QWidget* view() = 0;

    // Starts going to the address (a drive-form path, a native path or a web address)
    // and returns at once; the outcome comes through Busy() and the two signals.
    virtual void Navigate(const QString& address) = 0;
    // Each returns false, and changes nothing, when there is no page to go to.
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    // True from the start of a navigation until its load has finished.
    virtual bool Busy() const = 0;
    virtual QString LocationName() const = 0;
    virtual QString LocationURL() const = 0;
    // True while the control shows a notice of its own (an address it could not open), or
    // nothing yet, rather than a location: LocationURL then names the address asked for,
    // which is not a place that was reached.
    virtual bool LocationIsNotice() const { return false; }

Q_SIGNALS:
    // A load has finished; LocationName and LocationURL describe the new location.
    void NavigateComplete2();
    // Raised right after NavigateComplete2, when the download has ended.
    void DownloadComplete();
    // The user asked for a Rich Text Format file, here on disk: it belongs in a document
    // window, not in the page.
    void OpenDocument(const QString& path);
    // The user asked for an address in a window of its own (a link to a new window).
    void NewWindow(const QString& address);
};

} // namespace quillstow::platform
