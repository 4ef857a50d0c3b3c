#include "GeneratedOrganisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <random>
#include <stdexcept>

namespace {

// Common surnames and given-name characters, and the words of long department names.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "欧阳", "司马", "诸葛"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊",
                              "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "霞"};
const char* const kRegions[] = {"华东大区", "华南大区", "华北大区", "西南大区", "东北大区",
                                "海外事业群", "总部"};
const char* const kUnits[] = {"智能制造事业部", "客户服务与运营中心", "研究与开发中心",
                              "供应链管理部", "市场营销与品牌推广部", "信息技术与数据平台部",
                              "财务与风险控制部", "人力资源与组织发展部"};

template <std::size_t N>
const char* Pick(const char* const (&words)[N], std::mt19937& random) {
  return words[random() % N];
}

// Department sizes summing to people: all equal (the plain shape: 50 each, the last one the
// rest), or one of the largest size and the others spread from 1 upward, most of them small
// (a log-uniform draw scaled to the people left), none above the largest.
std::vector<int> DepartmentSizes(int people, int count, const OrgShape& shape,
                                 std::mt19937& random) {
  std::vector<int> sizes(static_cast<std::size_t>(count), 0);
  if (shape.largestDepartment == 0) {
    int left = people;
    for (int d = 0; d < count; ++d) {
      const int fair = (left + (count - d) - 1) / (count - d);
      sizes[static_cast<std::size_t>(d)] =
          shape.departments == 0 ? std::min(left, OrgShape::kPlainDepartmentSize) : fair;
      left -= sizes[static_cast<std::size_t>(d)];
    }
    return sizes;
  }
  const int largest = shape.largestDepartment;
  const std::size_t big = static_cast<std::size_t>(count / 2);
  sizes[big] = count == 1 ? people : largest;
  if (count == 1) return sizes;
  const int rest = people - largest;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> weights(static_cast<std::size_t>(count), 0.0);
  for (std::size_t d = 0; d < weights.size(); ++d)
    if (d != big) weights[d] = std::exp(unit(random) * std::log(static_cast<double>(largest)));
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  int placed = 0;
  for (std::size_t d = 0; d < weights.size(); ++d) {
    if (d == big) continue;
    sizes[d] = std::clamp(static_cast<int>(weights[d] / total * rest), 1, largest);
    placed += sizes[d];
  }
  // The rounding left some people over (or placed a few too many): one at a time to (or
  // from) the larger departments first, so that the small ones keep their size, within 1 to
  // the largest size.
  std::vector<std::size_t> order;
  for (std::size_t d = 0; d < sizes.size(); ++d)
    if (d != big) order.push_back(d);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  for (std::size_t at = 0; placed != rest; at = (at + 1) % order.size()) {
    int& size = sizes[order[at]];
    if (placed < rest && size < largest) {
      ++size;
      ++placed;
    } else if (placed > rest && size > 1) {
      --size;
      --placed;
    }
  }
  return sizes;
}

std::string DepartmentName(int index, const OrgShape& shape, std::mt19937& random) {
  if (!shape.cjkNames) return "Department " + std::to_string(index);
  return std::string(Pick(kRegions, random)) + Pick(kUnits, random) + "第" +
         std::to_string(index) + "分部";
}

}  // namespace

GeneratedOrganisation GenerateOrganisation(int people, const OrgShape& shape) {
  const std::string problem = shape.Problem(people);
  if (!problem.empty()) throw std::invalid_argument(problem);
  std::mt19937 random(20261215);
  GeneratedOrganisation org;
  const int count = shape.DepartmentsFor(people);

  // The first departments nest one in the other down to the deepest level; each later one
  // goes below an earlier one (or at the top) that leaves it within the depth.
  org.departments.resize(static_cast<std::size_t>(count));
  for (int d = 0; d < count; ++d) {
    GeneratedDepartment& department = org.departments[static_cast<std::size_t>(d)];
    department.id = static_cast<std::uint32_t>(d + 1);
    department.name = DepartmentName(d + 1, shape, random);
    if (shape.depth == 1 || d == 0) continue;
    const GeneratedDepartment* parent =
        d < shape.depth ? &org.departments[static_cast<std::size_t>(d - 1)]
                        : &org.departments[random() % static_cast<unsigned>(d)];
    while (parent && parent->level >= shape.depth)
      parent = parent->parentId == 0 ? nullptr : &org.departments[parent->parentId - 1];
    if (!parent) continue;
    department.parentId = parent->id;
    department.level = parent->level + 1;
  }

  const std::vector<int> sizes = DepartmentSizes(people, count, shape, random);
  org.people.reserve(static_cast<std::size_t>(people));
  // Departments and people share one number space: people count from the first thousand above
  // every department (user n is 1000 + n while there are fewer than 1,000 departments).
  const int firstPersonId = 1000 * (count / 1000 + 1);
  int n = 1;
  for (int d = 0; d < count; ++d) {
    for (int k = 0; k < sizes[static_cast<std::size_t>(d)]; ++k, ++n) {
      GeneratedPerson person;
      person.id = static_cast<std::uint32_t>(firstPersonId + n);
      person.departmentId = static_cast<std::uint32_t>(d + 1);
      char account[64];
      std::snprintf(account, sizeof account, "user%05d@bench.pelquardo", n);
      person.account = account;
      if (shape.cjkNames) {
        person.name = std::string(Pick(kSurnames, random)) + Pick(kGiven, random) +
                      Pick(kGiven, random) + "（" + org.departments[static_cast<std::size_t>(d)].name +
                      "）";
      } else {
        person.name = "User " + std::to_string(n);
      }
      if (shape.filledFields) {
        person.nickname = shape.cjkNames ? "小" + std::string(Pick(kGiven, random)) +
                                               std::to_string(n)
                                         : "user" + std::to_string(n);
        person.email = person.account;
        char mobile[16];
        std::snprintf(mobile, sizeof mobile, "138%08d", n);
        person.mobile = mobile;
      }
      if (shape.secondDepartmentPercent > 0 &&
          static_cast<int>(random() % 100) < shape.secondDepartmentPercent) {
        const auto other = static_cast<std::uint32_t>(
            1 + (d + 1 + static_cast<int>(random() % static_cast<unsigned>(count - 1))) % count);
        person.secondDepartmentId = other;
      }
      org.people.push_back(std::move(person));
    }
  }
  return org;
}
