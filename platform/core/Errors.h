#pragma once
// Errors of the system are C++ exceptions carrying the text a person is shown (UTF-8).
// Handlers let them pass; the application object's default handler shows the message.
#include <stdexcept>
#include <string>

class EError : public std::runtime_error {
public:
  explicit EError(const std::string& message) : std::runtime_error(message) {}
};

// A file could not be opened, read or written.
class EInOutError : public EError {
public:
  using EError::EError;
};

// A text is not what it must be converted to ("'x' is not a valid integer value").
class EConvertError : public EError {
public:
  using EError::EError;
};

// The reason of an operating-system error as a short Russian phrase ("нет доступа").
std::string SystemErrorText(int errorNumber);
