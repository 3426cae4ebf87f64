#pragma once
// The CLIPBOARD selection of the current display, owned and served by the test on a thread
// of its own (Xlib's names stay in XClipboard.cpp).
#include <QString>
#include <memory>

class XClipboard {
public:
    explicit XClipboard(const QString &text);
    ~XClipboard();
    bool ok() const;
    QString text() const;
    void setText(const QString &t);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
