/*
 * Counts record constructions and destructions in two atomics, since a record can be made on one
 * thread and freed on another.
 */
#include "D3DApplication/Shared/HttpRequestRecord.h"

std::atomic<long> HttpRequestRecord::s_made{0};
std::atomic<long> HttpRequestRecord::s_freed{0};

HttpRequestRecord::HttpRequestRecord()
{
    ++s_made;
}

HttpRequestRecord::~HttpRequestRecord()
{
    ++s_freed;
}

HttpRequestRecord::Counts HttpRequestRecord::GetCounts()
{
    return {s_made.load(), s_freed.load()};
}
