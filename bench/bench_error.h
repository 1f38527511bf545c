#pragma once
// A run that did not measure: the bench stops with this text instead of a figure.

#include <QString>
#include <stdexcept>

class BenchError : public std::runtime_error {
public:
    explicit BenchError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
