#pragma once
// The page arithmetic of the program listing: 1000 lines a page.

constexpr int kListingPageSize = 1000;

struct ListingPage {
    int maximum;  // the page selector's new maximum
    int position; // its position, pulled back to the maximum if it lay beyond
    int first;    // first line shown
    int last;     // one past the last line shown
};

// The page shown for a program of lineCount lines with the selector at position.
ListingPage PageOfListing(int lineCount, int position);
