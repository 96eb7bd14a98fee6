/*
 * Builds a fixed list of 60 demo customers from the name table. Each customer's phone, email,
 * address and order count come from the name's position, so repeated runs give the same people.
 * Separate modulus rules leave some of these fields empty, so the seed includes customers with
 * missing details.
 */
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "seed/seed_data.hpp"

namespace hq {
namespace {

constexpr std::array<std::string_view, 60> kNames = {
    "Aarav Sharma",     "Priya Nair",          "Rohan Iyer",     "Ananya Gupta",
    "Vikram Singh",     "Kavya Reddy",         "Arjun Mehta",    "Sneha Patil",
    "Rahul Verma",      "Meera Krishnan",      "Aditya Joshi",   "Pooja Desai",
    "Karan Malhotra",   "Divya Menon",         "Siddharth Rao",  "Neha Kulkarni",
    "Manish Agarwal",   "Lakshmi Subramanian", "Harsh Chauhan",  "Ritu Bansal",
    "Sanjay Pillai",    "Deepa Chatterjee",    "Nikhil Bhat",    "Shreya Banerjee",
    "Amit Saxena",      "Swati Mishra",        "Gaurav Kapoor",  "Anjali Tiwari",
    "Suresh Naidu",     "Kiran Shetty",        "Rajesh Pandey",  "Nandini Hegde",
    "Vivek Srivastava", "Pallavi Jain",        "Abhishek Dubey", "Tanvi Deshpande",
    "Imran Qureshi",    "Fatima Shaikh",       "Joseph Thomas",  "Mary Fernandes",
    "Harpreet Kaur",    "Gurpreet Singh",      "Mohan Das",      "Sunita Yadav",
    "Ravi Shankar",     "Asha Bhosale",        "Varun Khanna",   "Ishita Sen",
    "Prakash Gowda",    "Rekha Murthy",        "Ajay Thakur",    "Smita Ghosh",
    "Naveen Kumar",     "Bhavna Trivedi",      "Farhan Khan",    "Zoya Siddiqui",
    "Dinesh Choudhary", "Geeta Rawat",         "Tarun Arora",    "Jyoti Bhatt"};

constexpr std::array<std::string_view, 12> kStreets = {
    "MG Road",     "Linking Road", "Park Street",   "Anna Salai", "FC Road",   "Brigade Road",
    "Civil Lines", "Ashram Road",  "Banjara Hills", "Hazratganj", "Sector 17", "Residency Road"};

constexpr std::array<std::string_view, 12> kCities = {
    "Bengaluru", "Mumbai",    "Kolkata",   "Chennai", "Pune",       "Bengaluru",
    "Delhi",     "Ahmedabad", "Hyderabad", "Lucknow", "Chandigarh", "Jaipur"};

std::string email_for(std::string_view name) {
  std::string email;
  for (const char c : name) {
    email += c == ' ' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return email + "@example.in";
}

}  // namespace

std::vector<SeedCustomer> demo_customers() {
  std::vector<SeedCustomer> customers;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    SeedCustomer customer;
    customer.name = kNames[i];
    // A few walk-in regulars never gave a phone number.
    if (i % 13 != 6) {
      char phone[16];
      // Ten digits: a leading 9, 8, 7 or 6 chosen by i % 4, then nine zero-padded digits; i = 0
      // gives "9023456789".
      std::snprintf(phone, sizeof phone, "%c%09zu", "9876"[i % 4],
                    (i * 7919 * 104729 + 23456789) % 1000000000);
      customer.phone = phone;
    }
    // Every third customer, starting at i = 2, gets no email.
    if (i % 3 != 2) {
      customer.email = email_for(kNames[i]);
    }
    // Every fourth customer, starting at i = 3, has no address; i = 0 gives "1, MG Road,
    // Bengaluru". Street and city share the index i % 12, so each street always comes with the
    // same city.
    if (i % 4 != 3) {
      char address[96];
      std::snprintf(address, sizeof address, "%zu, %s, %s", i * 7 % 180 + 1,
                    kStreets[i % kStreets.size()].data(), kCities[i % kCities.size()].data());
      customer.address = address;
    }
    // Counts run from 0 to 22; i = 5 gives 25 % 23 = 2.
    customer.earlier_orders = static_cast<int>((i * 5) % 23);
    customers.push_back(std::move(customer));
  }
  return customers;
}

}  // namespace hq
