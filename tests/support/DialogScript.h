#pragma once

#include "platform/CommonDialog.h"

#include <QList>
#include <QPrinter>
#include <QStringList>

#include <functional>

namespace quillstow::testing {

// Answers the common dialogs that answerer() is given to: each show takes the next answer
// (a path for a file dialog, any non-empty text to accept a print dialog, "" to cancel)
// and records what the dialog would have shown.
class DialogScript final {
public:
    using Request = platform::CommonDialog::Request;

    DialogScript() = default;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // Must not outlive the script.
    platform::CommonDialog::Answerer answerer()
    {
        return [this](const Request& request) {
            requests.append(request);
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (request.printer && !answer.isEmpty() && setUpPrinter)
                setUpPrinter(*request.printer);
            return answer;
        };
    }

    QStringList answers;
    QList<Request> requests;
    // What the user would choose in an accepted print dialog.
    std::function<void(QPrinter&)> setUpPrinter;
};

} // namespace quillstow::testing
