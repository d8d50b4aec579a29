#include "engine/Listing.h"

#include <algorithm>

ListingPage PageOfListing(int lineCount, int position)
{
    ListingPage page;
    page.maximum = lineCount / kListingPageSize + 2;
    page.position = std::min(position, page.maximum);
    // Every page past the last full one shows the last page's worth of lines.
    page.last = std::min(page.position * kListingPageSize + kListingPageSize, lineCount);
    page.first = std::max(page.last - kListingPageSize, 0);
    return page;
}
