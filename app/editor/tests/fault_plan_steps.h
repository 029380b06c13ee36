#pragma once

// The file steps a recording fault plan logged, one by one, for tests that
// check the order in which an operation copies, flushes and renames.

#include "fsw_faultinject.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace EdTest {

// One file step: its kind ("copy", "flush", "flushfs", "rename", ...), its
// path and, for a copy or rename, the other name.
struct PlanStep {
    QString kind;
    QString path;
    QString second;
};

inline std::vector<PlanStep> planSteps(fsw_faultPlan& plan)
{
    std::vector<PlanStep> steps;
    static const QRegularExpression line(QStringLiteral("\\A\\d+ (\\S+) (.*?)(?: -> (.*))?\\z"));
    for (const QString& text : QString::fromStdString(plan.logText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        steps.push_back({m.captured(1), m.captured(2), m.captured(3)});
    }
    return steps;
}

}  // namespace EdTest
