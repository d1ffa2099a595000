#pragma once
// The About box: the product picture over the whole window, the version compiled in and a
// link to the maker's web page ("DlgAboutURL"). It stands outside the dialog factory; the
// application's About command (ID_APP_ABOUT) shows it. Following the link hands the address to the
// opener the caller gives (the application's https opener), never straight to the desktop.
//
//     CGTDlgAbout about([&](const std::u16string& address) { application.OpenWebPage(address); });
//     about.DoModal();

#include <QImage>

#include <functional>
#include <string>

class CGTDlgAbout {
public:
    using LinkOpener = std::function<void(const std::u16string& address)>;

    static constexpr int kWidth = 450;
    static constexpr int kHeight = 500;

    explicit CGTDlgAbout(LinkOpener opener);

    // Answers the window's result (GTIdOk, GTIdCancel).
    int DoModal();

    // "Version: " and the version compiled in.
    static QString GetVersionText();
    // The product's emblem on the left half, its blue panel of credits on the right.
    static QImage MakePicture();

private:
    LinkOpener m_opener;
};
