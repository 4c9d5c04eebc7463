/*
 * Holds a notification's texts as given at construction, with no setters, so a content object
 * keeps the same texts for its whole life.
 */
#pragma once
// SBNotificationContent: the texts of a notification request; each may be nil.
#include <optional>
#include <string>

#include <runtime/ClassBuilder.h>

class SBNotificationContent final : public NSObject {
protected:
    // The constructors are protected, so outside code reaches them through this friend.
    friend struct rt::Factory;
    SBNotificationContent() = default;
    SBNotificationContent(std::optional<std::string> title, std::optional<std::string> header, std::optional<std::string> message)
        : m_title(std::move(title)), m_header(std::move(header)), m_message(std::move(message))
    {
    }

public:
    static Class class_();

    const std::optional<std::string>& title() const { return m_title; }
    const std::optional<std::string>& header() const { return m_header; }
    const std::optional<std::string>& message() const { return m_message; }

private:
    // An empty optional means nil, which stays distinct from an empty string.
    std::optional<std::string> m_title, m_header, m_message;
};
