#pragma once
// The databases the benchmark runs on: one school of 3000 people in five
// regimes of uneven size, with meal passages on school days going back from
// 30 June 2026 until the table holds the wanted number of rows. Amounts follow
// the regime's tariff, which rose by 0.10 each school year; in 2025-2026
// half-boarders and boarders pay 3.20. Every purse is consistent with the
// passages.

#include <QString>

// The path of the database with Passages rows, made once in CacheDir from the
// template database and reused while the schema and the rows made stay the same.
QString SchoolDatabase(const QString &CacheDir, qint64 Passages);

// Copies a database to To, replacing it, so runs never change the cached one.
void CopyDatabase(const QString &From, const QString &To);
