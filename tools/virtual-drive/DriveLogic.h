#pragma once

#include "LineAssembler.h"
#include "ParameterTable.h"

#include <string>
#include <string_view>

// The drive's side of the command language: fed with the bytes received from the line,
// it returns the bytes the drive sends back. Commands are lines; the drive answers
// "ULC" with its parameter block and stores "PN<n>=<value>" writes. Other lines get no
// answer.
class DriveLogic
{
public:
    std::string receive(std::string_view bytes);

    const ParameterTable &parameters() const { return m_parameters; }

private:
    void handleLine(std::string_view line, std::string &reply);
    void applyParameterWrite(std::string_view line);
    std::string parameterBlock() const;

    LineAssembler m_lines;
    ParameterTable m_parameters;
};
