#pragma once

#include <QString>
#include <expected>

// A small error that carries one user-facing sentence; callers show it unchanged.
struct Failure {
    QString message;
    bool operator==(const Failure&) const = default;
};

template <typename T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(const QString& message) { return std::unexpected(Failure{message}); }
