#pragma once
// A Dialogs double for tests: answers come from queues the test fills, and every
// question and message is recorded. An unscripted question fails the test instead
// of waiting for a person.

#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogs : public derovar::Dialogs {
public:
    struct Shown {
        QString kind;  // "open", "save", "question", "message", "error"
        QString text;  // the title of a file dialog, or the text of a box
        QString caption;
        Icon icon = Icon::Information;
        FileRequest request;
        QString detail;  // of an error box: the file concerned, and the cause
    };

    std::deque<std::optional<QString>> file_answers;  // nullopt = cancelled
    std::deque<bool> yes_no_answers;
    std::deque<Answer> yes_no_cancel_answers;
    std::vector<Shown> shown;

    std::optional<QString> open_file(QWidget*, const FileRequest& r) override { return file("open", r); }
    std::optional<QString> save_file(QWidget*, const FileRequest& r) override { return file("save", r); }
    bool ask_yes_no(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({"question", text, caption, Icon::Question, {}, {}});
        if (yes_no_answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return false;
        }
        const bool a = yes_no_answers.front();
        yes_no_answers.pop_front();
        return a;
    }
    Answer ask_yes_no_cancel(QWidget*, const QString& text, const QString& caption) override {
        shown.push_back({"question", text, caption, Icon::Question, {}, {}});
        if (yes_no_cancel_answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return Answer::Cancel;
        }
        const Answer a = yes_no_cancel_answers.front();
        yes_no_cancel_answers.pop_front();
        return a;
    }
    void message(QWidget*, const QString& text, const QString& caption, Icon icon) override {
        shown.push_back({"message", text, caption, icon, {}, {}});
    }
    using Dialogs::error;
    void error(QWidget*, const QString& text, const QString& detail) override {
        shown.push_back({"error", text, {}, Icon::Error, {}, detail});
    }

    // Texts of the error boxes shown so far.
    [[nodiscard]] std::vector<QString> errors() const {
        std::vector<QString> out;
        for (const auto& s : shown)
            if (s.kind == "error") out.push_back(s.text);
        return out;
    }
    // Their details, in the same order.
    [[nodiscard]] std::vector<QString> error_details() const {
        std::vector<QString> out;
        for (const auto& s : shown)
            if (s.kind == "error") out.push_back(s.detail);
        return out;
    }

private:
    std::optional<QString> file(const char* kind, const FileRequest& r) {
        shown.push_back({kind, r.title, {}, Icon::Information, r, {}});
        if (file_answers.empty()) {
            ADD_FAILURE() << "unscripted file dialog: " << r.title.toStdString();
            return std::nullopt;
        }
        std::optional<QString> answer;
        answer.swap(file_answers.front());
        file_answers.pop_front();
        return answer;
    }
};
